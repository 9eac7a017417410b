#pragma once

#include <QString>

// The private folder of this running copy for its two fixed temporary
// pictures: $XDG_RUNTIME_DIR/Quorvel/<process id> when XDG_RUNTIME_DIR names
// a usable folder of ours, else <generic cache folder, ~/.cache>/Quorvel/
// <process id>. Both folders have mode 0700. A pre-existing folder in the way
// that is a symbolic link, not a folder or not ours is never used: a fresh
// folder made with mkdtemp (<base>/Quorvel-<pid>-XXXXXX, or under the system
// temporary folder as a last resort) takes its place. Created on the first
// call and remembered; made again if it has disappeared since. Empty when no
// private folder can be made at all.
QString temp_picture_folder();

// The report's histogram picture: folder + "/频数分布.bmp" ("c:\频数分布.bmp"
// of the Windows program). Empty when there is no folder.
QString report_picture_path();

// The Excel chart picture: folder + "/频数分布1.bmp". Empty when there is no
// folder.
QString chart_picture_path();

// Deletes the two pictures when this copy has a folder for them; never makes
// one, so closing a window after the exit's clean-up leaves nothing behind.
void remove_temp_pictures();

// Deletes the two pictures and the per-process folder (when nothing else is
// left in it) and forgets it, so a later temp_picture_folder() makes a new
// one. For the program's exit.
void remove_temp_picture_folder();
