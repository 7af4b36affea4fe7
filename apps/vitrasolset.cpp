// vitrasolset: the settings dialog as a program of its own.
#include "platform/program_start.h"
#include "dialog/settings_program.h"

#include <QApplication>

int main(int argc, char** argv)
{
    if (const auto end = vs::EndBeforeStart(vs::kSettingsTexts, argc, argv))
        return *end;
    QApplication app(argc, argv);  // any other command line is not read
    return vs::RunSettingsProgram();
}
