/*
 * Defines the cloud logging category; debug messages stay off unless logging rules enable them.
 */
#include "CloudLog.h"

Q_LOGGING_CATEGORY(cloudLog, "pellanor.cloud", QtInfoMsg)
