#pragma once
// The screensaver run (start the player and wait for it) and the password change.

// Finds and starts the player and waits until it ends; a box tells the user
// when it can't be found or started.
void RunPlayer();

// The system's screensaver password dialog, when the system has one.
void ChangePassword();
