#pragma once

namespace engine {

/// Registers every component type of the engine, module by module (one explicit list).
/// Idempotent; call once before loading scenes.
void registerEngineTypes();

// Each module registers its own types.
void registerPhysicsTypes();
void registerInputTypes();
void registerAnimTypes();
void registerUiTypes();
void registerAudioTypes();
void registerTweenTypes();
void registerPlatformTypes();

}  // namespace engine
