#pragma once
// What a platform gives the engine. Each platform is one file pair in this folder (sdl.h and
// sdl.cpp for the desktop) that implements these interfaces of the engine; the front end of
// that platform installs them at start-up and the headless runner keeps the engine's own
// defaults (recorded sound, scripted input, recorded device services).
//
// - Input: an `engine::InputBackend` whose `fill` reports, once a frame, what the devices hold
//   (keys, fingers, mouse, gamepad buttons and axes, the device acceleration, the screen size).
//   Install it with `world().system<engine::InputSystem>().install<T>()`.
// - Sound: an `engine::AudioBackend` that plays voices, installed with
//   `engine::AudioBackend::install`; with no sound device the recording backend stays.
// - Device services: an `engine::DeviceServices` (opening a web address, the screen-sleep
//   timeout, the system language), installed with `engine::DeviceServices::install`.
// - Drawing: the frame as an `app::DrawList` (app/draw_list.h), drawn by the platform's own
//   renderer.
#include "app/draw_list.h"
#include "engine/audio/audio_backend.h"
#include "engine/input/input_backend.h"
#include "engine/platform/device_services.h"
