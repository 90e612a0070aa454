namespace orlix {}
