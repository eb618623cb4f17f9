#pragma once
/// Registers the knight's run classes (and the HUD, adverts and enemy classes they talk to) with
/// the class registry, so level data, named messages and delayed calls can reach them. Safe to
/// call any number of times.
void RegisterGameplayClasses();
