#pragma once
/// The checks `quorvel check` runs for the run's level flow: every level scene has its knight,
/// its first statue and the persistence behaviour; the last level's goal has its labels and end
/// screen; level exits and the start button name scenes of the build list; the HUD's screens
/// are set and its buttons reach its handlers. Safe to call any number of times.
void RegisterLevelCheckRules();
