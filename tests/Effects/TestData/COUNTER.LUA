-- Counts how often it was loaded: require must run it once per expansion.
CounterLoads = (CounterLoads or 0) + 1
