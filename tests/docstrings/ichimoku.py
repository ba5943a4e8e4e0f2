"""Only the signatures and the class's missing docstring are fixed here."""
from doctable import Doc

SIG = "(inputs, options, optional_outputs=None)"
BATCH = "($self, inputs, optional_outputs=None)"

DOCS = {
    "indicator": Doc(sig=SIG),
    "info": Doc(sig="()"),
    "min_data": Doc(sig="(options)"),
    "simd_by_assets": Doc(sig=SIG),
    "simd_by_options": Doc(sig=SIG),
    "IchimokuState": Doc(exact=None),
    "IchimokuState.batch_indicator": Doc(sig=BATCH),
    "IchimokuState.__getstate__": Doc(sig="($self)"),
    "IchimokuState.__setstate__": Doc(sig="($self, state)"),
}
