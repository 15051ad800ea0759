#pragma once

#include <QString>

// Points HOME and XDG_DATA_HOME of this test program at one temporary folder, so the home Trash of a
// shell made afterwards is $XDG_DATA_HOME/Trash there. Every test shares the folder; it must be called
// before a shell is made. Returns the data folder.
QString temporaryDataHome();

// The folder of the Trash under temporaryDataHome().
QString temporaryTrash();
