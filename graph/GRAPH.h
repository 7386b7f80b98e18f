// GRAPH: the mode-13h graphics library. Chief header: includes every part.
//   graph_draw.h     mode switch, screen pointers, pixels, lines, bars, double buffer
//   graph_palette.h  the 256 palette registers
//   graph_cursor.h   the arrow and rectangle software cursors
//   graph_pcx.h      PCX pictures and sprites
//   graph_effects.h  fades and the flame effect
#pragma once
#include "graph_cursor.h"
#include "graph_draw.h"
#include "graph_effects.h"
#include "graph_palette.h"
#include "graph_pcx.h"
