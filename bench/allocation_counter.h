// Heap allocations made by this process so far.
#pragma once

long AllocationCount();
