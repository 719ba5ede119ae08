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

// The level editor's Export: the file goes to the player as a download.
Module.qtDownload = function (name, bytes) {
  var url = URL.createObjectURL(new Blob([bytes], { type: "text/plain" }));
  var a = document.createElement("a");
  a.href = url;
  a.download = name;
  document.body.appendChild(a);
  a.click();
  a.remove();
  setTimeout(function () { URL.revokeObjectURL(url); }, 60000);
};

// The level editor's Import: the page's file picker. The file picked is written to the memory
// file system under a plain name and handed to the game, which checks it as it checks any level
// file. Past the game's cap of a level file only the first bytes are written: the game then
// refuses it as too large without the page holding all of it.
Module.qtLevelFileCap = 1 << 20;
Module.qtPickLevelFile = function () {
  var input = document.createElement("input");
  input.type = "file";
  input.accept = ".lvl,text/plain";
  input.onchange = function () {
    var file = input.files && input.files[0];
    if (!file) return;
    file.slice(0, Module.qtLevelFileCap + 1).arrayBuffer().then(function (buffer) {
      var name = file.name.replace(/[\/\\\0]/g, "_").replace(/^\.+/, "_") || "level.lvl";
      try { FS.mkdir("/picked"); } catch (e) {}
      var path = "/picked/" + name;
      FS.writeFile(path, new Uint8Array(buffer));
      Module.ccall("qt_import_file", "number", ["string"], [path]);
      FS.unlink(path);
    });
  };
  input.click();
};
