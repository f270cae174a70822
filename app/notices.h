// What the desktop is told while nobody is looking at the dialog: the cycle's end by a failed
// open, the host that stops answering and answers again, and a clock that was not set.
#pragma once

// Go: a new run tells again what the last one told.
void ForgetNotices();
// A failed open has ended the cycle (its Stop is posted); the line says why.
void TellCycleEnd();
// A probe has been given up as "No reply from": told the first time since Go or a reply.
void TellNoReply();
// A probe has ended with its reply counted, which the line shows: told when it follows a
// "No reply from", or when it is the run's first whose clock was not set.
void TellReply();
// The time service's answer is in: told when the line now says, first in the run, that the
// clock was not set.
void TellClockAnswer();
