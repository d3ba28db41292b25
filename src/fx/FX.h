#pragma once

// Currency conversion: the rate cache, the rate table and the base currency.
#include "fx/BaseCurrency.h"
#include "fx/RateSync.h"
#include "fx/RateTable.h"
