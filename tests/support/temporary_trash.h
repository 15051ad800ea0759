#pragma once

#include <QString>

// Points HOME and XDG_DATA_HOME of this test program at one temporary folder, so the Trash that GIO
// uses is $XDG_DATA_HOME/Trash there. GIO reads both once per process, so every test shares the
// folder; it must be called before anything asks GIO for a Trash. Returns the data folder.
QString temporaryDataHome();

// The folder of the Trash under temporaryDataHome().
QString temporaryTrash();
