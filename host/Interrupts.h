#pragma once

// The signals that end a terminal session or a job (SIGINT, SIGTERM, SIGHUP,
// SIGQUIT), caught from catchInterrupts on, so that a command can end in
// order: a render removes its unfinished output, edit closes the editor and
// the plug-in.
void catchInterrupts();
// Whether one of them has come since catchInterrupts.
bool interrupted();
