// Runs inside the program's module before main: the data folder (key-value store, analytics
// log) lives in the browser's database, loaded before the game starts, with the store's
// local-storage copy (written synchronously by every save) put back on top of it.
Module['preRun'] = Module['preRun'] || [];
Module['preRun'].push(function () {
  FS.mkdir('/data');
  FS.mount(IDBFS, {}, '/data');
  Module['addRunDependency']('data-folder');
  FS.syncfs(true, function (error) {
    if (error) console.warn('data: the browser database could not be read (' + error + '); starting from the saved copy');
    try {
      var copy = window.localStorage.getItem('stablehand/prefs.json');
      if (copy !== null) FS.writeFile('/data/prefs.json', copy);
    } catch (e) {
      console.warn('data: the saved copy could not be read (' + e + ')');
    }
    Module['removeRunDependency']('data-folder');
  });
});

// Stores the data folder in the browser's database; a call while one is running is queued once.
(function () {
  var running = false, again = false;
  Module['saveDataFolder'] = function () {
    if (running) { again = true; return; }
    running = true;
    FS.syncfs(false, function (error) {
      running = false;
      if (error) console.warn('data: the browser database could not be written (' + error + ')');
      if (again) { again = false; Module['saveDataFolder'](); }
    });
  };
})();
