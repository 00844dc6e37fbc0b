#pragma once

#include "models/printing/PrintingEnums.h"
