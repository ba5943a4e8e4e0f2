# (input kinds, options, TA-Lib function, TA-Lib keyword arguments)
# TA-Lib has no plain Wilder's smoothing; its nearest is RSI, whose two
# averages are Wilder's smoothings of the gains and the losses.
CASES = [("c", [14.0], "RMA", {"timeperiod": 14})]
