#pragma once

// The surface entry point: the first call starts the app, later ones are surface re-creations
// (a fresh GL context, and a new frame size when it changed). Engine thread.
void surfaceCreated(int width, int height);
