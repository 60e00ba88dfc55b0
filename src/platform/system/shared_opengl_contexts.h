#pragma once

#include <qcoro/qcorotask.h>

#include <functional>

class QObject;

namespace vorn::platform {

// Every OpenGL context can share its resources with one global context, as
// the web engine needs and as a window that shows both a web page and a video
// needs. Qt makes that context inside the application object's constructor
// when asked before it, which puts setting up OpenGL (half a second with
// software rendering) before the first frame, and keeps the software
// renderer (some 55 MB) in memory on pages that draw no OpenGL. The program
// makes it on a worker when the first OpenGL user is on its way instead:
//   prepareSharedOpenGlContexts()   before the application object: asks Qt to
//                                   share, with a stand-in global context so
//                                   that Qt does not make one itself;
//   whenSharedOpenGlContextReady()  before an OpenGL user that can wait (a
//   sharedOpenGlContextReady()      video view, a web view): starts making the
//                                   global context on a worker where sharing
//                                   was prepared, and runs the action (resumes)
//                                   on the GUI thread once it is installed; at
//                                   once where there is nothing to wait for;
//   startSharedOpenGlContext()      makes the global context on a worker,
//                                   installed on the GUI thread once made;
//   ensureSharedOpenGlContexts()    before a context that must share (the web
//                                   view before it loads the engine): installs
//                                   the global context now, waiting for the
//                                   worker if it is still at it, or making it
//                                   here when nothing started it;
//   awaitSharedOpenGlContext()      before a context that should share where
//                                   the program asked for sharing (a video
//                                   surface): installs the global context,
//                                   waiting for the worker (starting it if need
//                                   be); nothing where sharing was not prepared;
//   finishSharedOpenGlContexts()    before the application object ends (a
//                                   program may quit while the worker is
//                                   still at it): waits for the worker and
//                                   frees what was not installed; nothing is
//                                   made or installed after it.
// Contexts made before the global context is installed do not share: a video
// surface awaits it before its first context (VideoSurface). Each does
// nothing where there is no OpenGL; the global context is made once.
void prepareSharedOpenGlContexts();
void whenSharedOpenGlContextReady(QObject* receiver, std::function<void()> action);
QCoro::Task<void> sharedOpenGlContextReady();
void startSharedOpenGlContext();
void ensureSharedOpenGlContexts();
void awaitSharedOpenGlContext();
void finishSharedOpenGlContexts();

}  // namespace vorn::platform
