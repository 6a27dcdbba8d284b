// game/framework/data.h — the base of data assets that publish themselves at scene start.
//
// A ScriptableInitializer (scriptable_initializer.h) calls Init() once on each Data asset it
// lists, at its own creation; a subclass publishes itself there (typically into a static).
#pragma once

#include <memory>

#include "engine/assets/data_asset.h"
#include "engine/assets/fields.h"

class Data : public engine::DataAsset, public std::enable_shared_from_this<Data> {
public:
    /// Publishes the asset; called once by the initializer.
    virtual void Init() = 0;

    static void Describe(engine::TypeInfo<Data>&) {}
};
