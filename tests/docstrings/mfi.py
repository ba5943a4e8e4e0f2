from doctable import Doc
from lane_texts import SIG, first_wording

# After each summary line the texts describe the parameters in the module's words.
DOCS = {
    "indicator": Doc(sig=SIG, lines=("Calculate MFI (Money Flow Index)",)),
    "info": Doc(sig="()", exact="Get MFI indicator information"),
    "min_data": Doc(sig="(options)", lines=("Get minimum data length required for MFI calculation",)),
    "simd_by_assets": Doc(sig=SIG, lines=("Calculate MFI (Money Flow Index) for multiple assets using SIMD operations",)),
    "simd_by_options": Doc(sig=SIG, exact=None),
    **first_wording("MfiState", "MFI State wrapper for Python", ("Continue calculation with new data",)),
}
