// Where a run that got no log file says so: the Application event log. An administrator looks there, any user's
// program may write it, and it stands whatever became of the log's folder (missing, read-only, every name taken).
#pragma once

#include <functional>
#include <string>

// Writes the text to the Application event log as a warning of the product's (its application name the source);
// false when the event log took none (nothing else is left to say it with).
bool ReportLogLoss(const std::string& text);

// The tests' stand-in for the event log, which Wine only prints to its debug output; an empty one puts the event log
// back.
void SetLogLossReporter(std::function<void(const std::string&)> reporter);
