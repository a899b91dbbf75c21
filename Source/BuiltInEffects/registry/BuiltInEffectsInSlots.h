#pragma once
// Hands the table of built-in effects to the effect slots of the effects
// library below, which make built-in effects only through what is installed
// here. Called once at start-up (and by tests that put built-in effects in
// slots).

void InstallBuiltInEffectsInSlots();
