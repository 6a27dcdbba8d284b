/*
 * Turns a tool's drag steps into sound: a fade up and a moving clip while it moves, a stop clip
 * and a fade down when it halts. The _moved flag joins the two halves: a moving step sets it, and
 * Stop acts only while it is set and then clears it, so repeated stops sound once.
 */
#include "game/audio/tool_sounds.h"

void ToolSounds::Describe(engine::TypeInfo<ToolSounds>& t) {
    t.Base<Sounds>();
    t.Field("_moving", &ToolSounds::_moving);
    t.Field("_stop", &ToolSounds::_stop);
    t.Field("_actionStart", &ToolSounds::_actionStart);
    t.Field("_actionEnd", &ToolSounds::_actionEnd);
}

void ToolSounds::Move() {
    engine::AudioSource* source = SourceOrWarn("Move");
    if (!source) return;
    if (source->Volume() < kThreshold) Volume(_maxVolume, kMoveFadeUp);
    // Drag steps come in quick succession, so a new clip starts only when the source is quiet;
    // otherwise clips would pile up.
    if (!source->IsPlaying()) PlayOnce(GetRandomClip(_moving));
    _moved = true;
}

void ToolSounds::Move(float speed) {
    // The two rules split at kThreshold: a speed of 0.3 runs only the moving rule, 0.2 only the
    // stopping rule.
    Moving(speed);
    Stop(speed);
}

void ToolSounds::Moving(float speed) {
    if (speed <= kThreshold) return;
    engine::AudioSource* source = SourceOrWarn("Move");
    if (!source) return;
    if (source->Volume() < kThreshold) Volume(_maxVolume, kMovingFadeUp);
    _moved = true;
    if (!source->IsPlaying()) PlayOnce(GetRandomClip(_moving));
}

void ToolSounds::Stop(float speed) {
    if (speed > kThreshold || !_moved) return;
    // The check keeps a tool without stop clips from logging the empty-list warning; the fade
    // still runs.
    if (!_stop.empty()) PlayOnce(GetRandomClip(_stop));
    Volume(_minVolume, kStopFadeDown);
    _moved = false;
}

void ToolSounds::ActionEnd(int index, bool random) {
    PlayOnce(random ? GetRandomClip(_actionEnd) : GetClipByIndex(_actionEnd, index));
}
