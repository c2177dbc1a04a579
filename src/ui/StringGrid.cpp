// Quintaro - a dice game. MIT licence, see LICENSE.
#include "StringGrid.h"
