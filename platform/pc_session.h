// Requests from outside the program to end it: the close button of the
// window (a `close` line in a headless script) and the signals SIGTERM and
// SIGHUP. A program that does nothing here ends at once on a close, with
// status 0; one that answers close requests itself asks for them in its
// main loop.
#pragma once
#include <cstddef>

// on != 0: a close request no longer ends the program; it waits to be taken
// with pc_session_close_requested. Default off.
void pc_session_answer_close(int on);
// 1 once for each close request not yet taken, else 0.
int pc_session_close_requested();
// SIGTERM or SIGHUP: `hook` runs once, outside the signal handler, from the
// machine's next poll or wait (kbhit, getch, the mouse functions, line input,
// an effect's frame), and then the program ends with status 0. Without a
// hook the program just ends there. Every further SIGTERM, SIGHUP or SIGINT
// before the program has ended is the same request: it neither runs the
// hook again nor cuts it short.
void pc_session_on_terminate(void (*hook)());
// Whether ending the program now would lose work it holds (the editor's
// unsaved font): `query` answers; without one (the default) nothing would
// be lost. A host that cannot wait for the program's own question asks it
// (a web page the user is leaving).
void pc_session_on_unsaved(bool (*query)());
bool pc_session_unsaved();
// A file the user asked the program to open from outside it (the web
// page's file panel), taken where the program answers such requests, as
// its own open command would take the name (the editor asks about unsaved
// work first). One request waits at a time; a newer one replaces it.
void pc_session_request_open(const char* name);
// The waiting request's name into `name` (at most size - 1 bytes; a longer
// one is dropped as no request) and taken: 1; 0 when none waits.
int pc_session_open_requested(char* name, size_t size);
// The host may soon end the program without a word (a web page put in the
// background, which the browser may freeze and then drop): a program that
// keeps its unsaved work on a timer keeps it at its next chance, not at the
// timer's end. 1 once for each request not yet taken, else 0.
void pc_session_request_keep();
int pc_session_keep_requested();

// The file a program wrote its unsaved work to, for the hosts to show (the
// window's title, the web page's status line) and for the next start to
// offer; "" for none. The program sets it; it stays until set again.
void pc_session_set_recovery_file(const char* name);
const char* pc_session_recovery_file();
