// SDL's WebAudio driver calls these two of emscripten's own script functions, which this emscripten
// links only when something asks for them by name (the link's DEFAULT_LIBRARY_FUNCS_TO_INCLUDE
// names this entry).
mergeInto(LibraryManager.library, {
  qt_sdl_audio_deps__deps: ["$autoResumeAudioContext", "$dynCall"],
  qt_sdl_audio_deps: function () {},
});
