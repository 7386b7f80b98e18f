// The web host: shows the stand-in PC in a canvas of a web page and hands
// the page's keyboard and mouse to it, behind the machine's host seam
// (pc_host.h). Built with emscripten only; the page's side (the canvas,
// the event queue, the files kept in IndexedDB) is web_page.js.
//
// Showing: the screen goes through the DAC and the pixel mask (mode 13h,
// 320x200) or is drawn in 8x16 cells (text mode, 640x400) into the
// canvas, which the page scales by whole numbers with the window's 4:3
// rule. It is presented from the services that poll or wait, only when it
// changed, at most once a display frame and always before a wait for a
// key; a text screen presents only the cells that changed. A wait suspends
// the program through Asyncify until an event comes or the next present
// or blink falls due, so a program waiting for a key costs no CPU. A poll
// that finds nothing new waits up to a display frame for an event, and,
// once polls have found nothing for half a second, up to 250 ms, so an
// idle program that polls costs next to none (the rules are the host
// core's, pc_present.h). Effects' frame ticks show the step and wait for
// the next animation frame.
//
// Keys become PC codes through the host core's tables (pc_keys.h):
// printable characters from what the key types (the user's layout),
// other keys and every key with Ctrl or Alt by its position.
// Mouse: a click on the canvas, while the screen is in mode 13h and the
// program uses the mouse driver, captures the pointer (pointer lock, where
// the browser grants it); motion is counted at one per picture pixel of
// the canvas at its size. Ctrl+Alt, Esc (the browser's) or leaving the
// page releases it. Where the lock is refused or not wanted, the page
// sends the picture pixel under the pointer instead, and the host moves
// the program's pointer there: home to (0, 0) first by a motion beyond
// the screen, then by the difference from where it put it last.
// What the page asks of the program (web_unsaved, web_request_close,
// web_request_open, web_page_leaving) goes through the machine's session
// (pc_session.h): the unsaved-work query, close and open requests, and the
// end as on SIGTERM.
#pragma once
#include <cstdint>

// Installs the host; the page's side must be set up (web_page.js).
void web_host_install();
// The program ended with `status`: shows its last screen and tells the page.
void web_host_ended(int status);
