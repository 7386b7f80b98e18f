# The graphics library's sources: its library here and the web page's build
# (platform/web) both take this list.
set(KVX_GRAPH_SOURCES
  graph_draw.cpp graph_palette.cpp graph_cursor.cpp graph_pcx.cpp
  graph_effects.cpp)
