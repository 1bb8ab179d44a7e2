// A dialog edits a copy of the configuration while the running engine goes on writing the live
// record (file numbers, actual rates, a band dragged in the display). When the copy goes back,
// each value the dialog left as it found it takes the live value instead.
#pragma once

struct Configuration;

// For every field element of edited that still equals atOpen, the element of live is taken.
void KeepRunningValues(Configuration* edited, const Configuration& atOpen, const Configuration& live);
