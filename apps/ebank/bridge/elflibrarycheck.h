#pragma once

#include <QString>

// Whether a shared library file can be handed to the dynamic loader without harm. The loader
// maps each loadable segment that the program headers name and touches it; a file cut short
// (an interrupted install or update, a full disk while copying) leaves segments beyond its end,
// and touching them ends the whole process with SIGBUS instead of failing the load.
//
// Empty when the file is an ELF file of this machine's class whose program headers and
// loadable segments all lie within it, or when it cannot be opened (the loader reports that
// itself); otherwise what is wrong with it, for the load failure's warning.
QString ElfLibraryFault(const QString &path);
