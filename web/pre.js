// Runs inside the program's module before it starts: the command line of the browser build, the
// data folder kept in IndexedDB, and the page's hooks that the program calls.
Module.arguments = Module.arguments || ["--data-dir", "/data", "--content", "/content"];
Module.preRun = Module.preRun || [];
Module.preRun.push(function () {
  // GameData.sav and settings.json live in IndexedDB: the data folder is filled from it before
  // the game starts, and copied back after each save (Module.qtPersist).
  FS.mkdir("/data");
  FS.mount(IDBFS, {}, "/data");
  addRunDependency("qt-data");
  FS.syncfs(true, function (err) {
    if (err) Module.qtSaveProblem && Module.qtSaveProblem("read", err);
    removeRunDependency("qt-data");
  });
});

// The copy to IndexedDB: one at a time; a save made while one runs starts another after it.
// Module.qtSaveState is "idle", "saving", "saved" or "failed"; a save counts as done once the
// state is "saved" again after it.
Module.qtSaveState = "idle";
Module.qtPersist = function () {
  if (Module.qtSaveBusy) {
    Module.qtSaveAgain = true;
    return;
  }
  Module.qtSaveBusy = true;
  Module.qtSaveState = "saving";
  FS.syncfs(false, function (err) {
    Module.qtSaveBusy = false;
    if (Module._qt_persisted) Module._qt_persisted(err ? 0 : 1);
    if (err) {
      Module.qtSaveState = "failed";
      Module.qtSaveProblem && Module.qtSaveProblem("write", err);
    } else if (!Module.qtSaveAgain) {
      Module.qtSaveState = "saved";
    }
    if (Module.qtSaveAgain) {
      Module.qtSaveAgain = false;
      Module.qtPersist();
    }
  });
};
