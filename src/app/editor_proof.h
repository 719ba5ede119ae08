#pragma once
// The editor's proofs on the desktop and in the browser: LevelProver behind the editor's
// proof service, its runs' files in a scratch folder of the data folder.
namespace app {

/// Installs the proof starter of this session (call after the context is fresh).
void installEditorProofs();

}  // namespace app
