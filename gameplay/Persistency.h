#pragma once
/// The run's process-wide state: the current checkpoint and the death count. The instance created
/// first survives every level load and performs the respawn after a death: it counts the death,
/// shows the implosion at the checkpoint statue and creates a new knight there 0.8 s later,
/// reloading the checkpoint's level first when the knight died in another level.
#include "engine/ClassRegistry.h"
#include "engine/Component.h"
#include "engine/Ref.h"

class Persistency : public qv::Behaviour {
  public:
    /// Scaled seconds between the implosion and the new knight.
    static constexpr float kSpawnDelay = 0.8f;
    /// Real seconds between a respawn and the interstitial it asks for.
    static constexpr float kInterstitialDelay = 1.0f;

    inline static int checkpointLevel = 0;                    ///< build index of the checkpoint's level
    inline static qv::Ref<qv::SceneObject> checkpointStatue;  ///< the current checkpoint statue
    inline static int deaths = 0;                             ///< mirror of the stored "deaths"
    inline static qv::Ref<Persistency> instance;              ///< the surviving instance
    inline static qv::Ref<qv::SceneObject> particles;         ///< the implosion until the new knight exists
    inline static bool spawnPlayer = false;                   ///< a respawn waits for a level load

    /// Counts a completed death in "deaths" and starts the respawn.
    static void OnDeath();
    /// Makes `Checkpoint` (a statue's scene object) the current checkpoint and stores its level.
    static void SetCheckpoint(qv::SceneObject* Checkpoint);
    /// Forgets the checkpoint of the run that ended: the next level load that has a "Checkpoint"
    /// statue takes that level and statue, as the first instance does when created. Reached as
    /// the broadcast "ForgetCheckpoint" of the end screen.
    static void ForgetCheckpoint();

    /// Creates the new knight at the checkpoint statue; reached as the delayed call "SpawnPlayer".
    void SpawnPlayer();

    void Awake() override;
    /// Finishes a cross-level respawn in the checkpoint's level; a load of any other scene drops
    /// a pending respawn.
    void OnLevelWasLoaded(int buildIndex) override;

    static void Describe(qv::ClassInfo<Persistency>& c);

  private:
    /// Implosion at the statue, the delayed "SpawnPlayer" and the interstitial request.
    static void Respawn();
    /// Takes the loaded level and its "Checkpoint" statue as the current checkpoint.
    static void TakeLoadedLevel();

    inline static bool checkpointForgotten = false;
};
