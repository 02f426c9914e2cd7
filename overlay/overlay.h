// OverlayWindowQVR: a borderless Carbon window of the overlay class to draw into with Quartz,
// its host events and its attachment to a host window, and its animated transitions. One
// function per registered member, each taking the host instance first; integers pass unchanged
// and are cut to 16 bits where they become QuickDraw coordinates; a host boolean counts by the
// lowest byte of its 32-bit slot.
#pragma once

#include <Carbon/Carbon.h>
#include <REALplugin.h>

#include "host/records.h"

// ---- The window (overlay_window.cpp) ---------------------------------------------------------

// Also the class's destructor.
void OverlayWindowClose(REALobject instance);
long OverlayWindowCreate(REALobject instance, long left, long top, long width, long height);
void OverlayWindowShow(REALobject instance);
void OverlayWindowHide(REALobject instance);
void OverlayWindowFlush(REALobject instance);
REALobject OverlayWindowContext(REALobject instance);
long OverlayWindowWindowLevelForKey(REALobject instance, long key);

long OverlayWindowGetLevel(REALobject instance, long parameter);
void OverlayWindowSetLevel(REALobject instance, long parameter, long level);
long OverlayWindowGetLeft(REALobject instance, long parameter);
void OverlayWindowSetLeft(REALobject instance, long parameter, long left);
long OverlayWindowGetTop(REALobject instance, long parameter);
void OverlayWindowSetTop(REALobject instance, long parameter, long top);
long OverlayWindowGetWidth(REALobject instance, long parameter);
void OverlayWindowSetWidth(REALobject instance, long parameter, long width);
long OverlayWindowGetHeight(REALobject instance, long parameter);
void OverlayWindowSetHeight(REALobject instance, long parameter, long height);
void OverlayWindowSetBounds(REALobject instance, long left, long top, long width, long height);

bool OverlayWindowGetHasNoShadow(REALobject instance);
void OverlayWindowSetHasNoShadow(REALobject instance, int value);
bool OverlayWindowGetIgnoreClicks(REALobject instance);
void OverlayWindowSetIgnoreClicks(REALobject instance, int value);
bool OverlayWindowGetHideOnSuspend(REALobject instance);
void OverlayWindowSetHideOnSuspend(REALobject instance, int value);
bool OverlayWindowGetHideOnFullScreen(REALobject instance);
void OverlayWindowSetHideOnFullScreen(REALobject instance, int value);
double OverlayWindowGetTransparency(REALobject instance);
void OverlayWindowSetTransparency(REALobject instance, double alpha);

// The QuickDraw rectangle of content at (left, top) of width × height: each cut to 16 bits,
// bottom and right summed in 16 bits.
Rect OverlayBoundsRect(long left, long top, long width, long height);
// Gives up the instance's main event handler and tracking region (Close and a second Create).
void OverlayWindowRemoveWindowHandlers(OverlayRecord* record);
// Gives up the level group, the attachment handler and the attachment group, in that order
// (UnAttachToWindow, and Close after the window).
void OverlayWindowGiveUpGroups(OverlayRecord* record);
// Removes the attachment handler, unless its target window went and took it along.
void OverlayWindowRemoveAttachmentHandler(OverlayRecord* record);

// ---- Events and attachment (overlay_events.cpp) ----------------------------------------------

void OverlayWindowInstallEventHandler(REALobject instance);
void OverlayWindowRemoveEventHandler(REALobject instance);
void OverlayWindowAttachToWindow(REALobject instance, REALwindow target, int liveResize);
void OverlayWindowAttachToWindowKeepingSize(REALobject instance, REALwindow target, int liveResize,
                                            int keepEqualSize);
void OverlayWindowAttachToWindowWithOther(REALobject instance, REALwindow target, int liveResize,
                                          int keepEqualSize, REALobject otherWindow);
void OverlayWindowUnAttachToWindow(REALobject instance);

// ---- Transitions (transitions.cpp) -----------------------------------------------------------

long OverlayWindowTransitionOverlayWithOptions(REALobject instance, REALobject parent, long effect,
                                               long action, long left, long top, long width,
                                               long height, int async, double duration);
long OverlayWindowTransitionOverlayWithDuration(REALobject instance, REALobject parent, long effect,
                                                long action, int async, double duration);
long OverlayWindowTransitionOverlayInBounds(REALobject instance, REALobject parent, long effect,
                                            long action, long left, long top, long width,
                                            long height);
long OverlayWindowTransitionOverlay(REALobject instance, REALobject parent, long effect,
                                    long action);
long OverlayWindowTransitionWindowWithOptions(REALobject instance, REALwindow parent, long effect,
                                              long action, long left, long top, long width,
                                              long height, int async, double duration);
long OverlayWindowTransitionWindowWithDuration(REALobject instance, REALwindow parent, long effect,
                                               long action, int async, double duration);
long OverlayWindowTransitionWindowInBounds(REALobject instance, REALwindow parent, long effect,
                                           long action, long left, long top, long width,
                                           long height);
long OverlayWindowTransitionWindow(REALobject instance, REALwindow parent, long effect,
                                   long action);
