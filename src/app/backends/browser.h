#pragma once
// The browser build's side of the front end (browser_web.cpp, built only by emscripten): the
// device services of a page, the frame loop driven by the browser's animation frame, the phone's
// tilt, saves copied to IndexedDB, and the small query that the page and its tests call.
#include <memory>

#include "engine/platform/device_services.h"

namespace app {

class Session;
class SdlInputBackend;

/// Opens web addresses in a new tab; the language is the browser's.
std::unique_ptr<engine::DeviceServices> makeBrowserServices();
/// Calls `pass` from every animation frame of the page, from now on; returns at once. `pass` runs
/// the steps that the clock has made due when given -1, else exactly that many.
void runInBrowser(void (*pass)(int exactSteps));
/// Before the frame's steps: hands the device's tilt, as the screen shows it, to the input.
void browserBeforeSteps(SdlInputBackend* input);
/// After each pass: what the page's query reports.
void browserAfterFrame(Session& session, long long framesDrawn);

}  // namespace app
