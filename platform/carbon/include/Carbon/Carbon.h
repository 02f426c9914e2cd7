// Everything of Carbon that this system offers, with the Core Foundation it builds on.
#pragma once

#include <CoreFoundation/CoreFoundation.h>

#include <Carbon/MacErrors.h>
#include <Carbon/Files.h>
#include <Carbon/QuickDraw.h>
#include <Carbon/MacWindows.h>
#include <Carbon/CarbonEvents.h>
#include <Carbon/Gestalt.h>
#include <Carbon/Processes.h>
