#pragma once

namespace tarnwick {
// The options a desktop program is expected to answer, beside the program's own: "--help" (the help
// screen and the settings the environment gives, status 0 at once) and "--version", each as the
// first argument.

// The exit status when the first argument is one of them (its text already written), -1 otherwise.
int answerLongOption(int argc, char** argv);

}  // namespace tarnwick
