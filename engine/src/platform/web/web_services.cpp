// The page's services: the console log sink, vibration, the store's local-storage copy, the data
// folder in the browser's database, and sound that waits for the first gesture.
#include <emscripten/emscripten.h>

#include <string>

#include "engine/platform/web_page.h"
#include "engine/services/key_value_store.h"

namespace engine::web {
namespace {

// clang-format off
EM_JS(void, ConsoleWrite, (int level, const char* line), {
    var text = UTF8ToString(line);
    if (level === 0) console.debug(text);
    else if (level === 1) console.info(text);
    else if (level === 2) console.warn(text);
    else console.error(text);
});

// Each preset as a pattern of vibration and pause in milliseconds, light taps short and soft ones
// long, notifications as a small rhythm.
EM_JS(void, Vibrate, (int preset), {
    if (!navigator.vibrate) return;
    var patterns = [
        [8],                 // Selection
        [20, 60, 30],        // Success
        [30, 80, 30],        // Warning
        [40, 60, 40, 60, 60],// Failure
        [12],                // LightImpact
        [22],                // MediumImpact
        [38],                // HeavyImpact
        [6],                 // RigidImpact
        [28]                 // SoftImpact
    ];
    var pattern = patterns[preset];
    if (!pattern) return;
    try { navigator.vibrate(pattern); } catch (e) {}
});

EM_JS(void, VibrateStop, (), {
    if (navigator.vibrate) { try { navigator.vibrate(0); } catch (e) {} }
});

// 1: kept; 0: refused (the reason in `error`, a buffer of `capacity` bytes).
EM_JS(int, LocalStorageSet, (const char* key, const char* text, char* error, int capacity), {
    try {
        window.localStorage.setItem(UTF8ToString(key), UTF8ToString(text));
        return 1;
    } catch (e) {
        stringToUTF8(String(e && e.name ? e.name + ': ' + e.message : e), error, capacity);
        return 0;
    }
});

EM_JS(int, LocalStorageUsable, (), {
    try { return window.localStorage ? 1 : 0; } catch (e) { return 0; }
});

EM_JS(void, SyncDataFolder, (), {
    if (Module['saveDataFolder']) Module['saveDataFolder']();
});

EM_JS(void, ListenForAudioGesture, (), {
    var resume = function() {
        var waiting = false;
        for (var id in AL.contexts) {
            var ctx = AL.contexts[id] && AL.contexts[id].audioCtx;
            if (ctx && ctx.state !== 'running') { waiting = true; ctx.resume(); }
        }
        if (!waiting) ['touchend', 'pointerup', 'mousedown', 'keydown'].forEach(function(type) {
            document.removeEventListener(type, resume, true);
        });
    };
    ['touchend', 'pointerup', 'mousedown', 'keydown'].forEach(function(type) {
        document.addEventListener(type, resume, true);
    });
});
// clang-format on

// The local-storage key of the store's copy; the page script reads the same key.
constexpr const char* kMirrorKey = "stablehand/prefs.json";

}  // namespace

void BrowserConsoleLogSink::Write(LogLevel level, std::string_view line) {
    buffer_ = ConsoleLogSink::Render(line, false);
    ConsoleWrite(static_cast<int>(level), buffer_.c_str());
}

void WebHapticDevice::Play(HapticPreset preset) {
    if (preset == HapticPreset::None) return;
    Vibrate(static_cast<int>(preset));
}

void WebHapticDevice::StopAll() {
    VibrateStop();
}

bool InstallStoreMirror() {
    if (!LocalStorageUsable()) {
        Log::Error(
            "prefs: the browser's local storage cannot be used; progress is saved only when the page is "
            "left normally");
        return false;
    }
    KeyValueStore::SetMirror([](const std::string&, const std::string& text, std::string& error) {
        char reason[256] = {0};
        if (LocalStorageSet(kMirrorKey, text.c_str(), reason, static_cast<int>(sizeof reason))) return true;
        error = std::string("the browser's local storage refused it (") + reason + ")";
        return false;
    });
    return true;
}

void SaveDataFolder() {
    SyncDataFolder();
}

void ResumeAudioOnGesture() {
    ListenForAudioGesture();
}

}  // namespace engine::web
