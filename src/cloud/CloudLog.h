#pragma once

#include <QLoggingCategory>

// The sync's and the server client's log: what the network or a reader said about a failure, which the user
// is told in plain words instead.
Q_DECLARE_LOGGING_CATEGORY(cloudLog)
