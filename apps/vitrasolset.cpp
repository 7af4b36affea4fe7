// vitrasolset: the settings dialog as a program of its own.
#include "settings/settings_program.h"

#include <QApplication>

int main(int argc, char** argv)
{
    QApplication app(argc, argv);  // the command line is not read
    return vs::RunSettingsProgram();
}
