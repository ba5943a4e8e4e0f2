"""Texts that several modules' tables share."""

SIG = "(inputs, options, optional_outputs=None)"
SIG_REQUIRED = "(inputs, options, optional_outputs)"
BATCH_SIG = "($self, inputs, optional_outputs=None)"

GETSTATE_DOC = "Implement Python's pickle protocol - returns state as Python dict/primitives"
SETSTATE_DOC = "Implement Python's pickle protocol - restores state from Python dict/primitives"

NOTE = (
    "Note: This function only supports SIMD lane counts (2, 4, 8, or 16 assets).",
    "For other numbers of assets, use the regular indicator function for each asset individually.",
)
SPEED = (
    "This function processes multiple assets simultaneously for improved performance",
    "using SIMD (Single Instruction, Multiple Data) operations.",
)


def assets_text(label, state_class):
    """The short multi-asset text: summary, speed, parameters, returns, note."""
    return "\n".join((
        f"Calculate {label} for multiple assets using SIMD operations",
        "",
        *SPEED,
        "",
        "Parameters:",
        f"- inputs: Vector of asset inputs for {label} calculation",
        f"- options: Vector of options for {label} calculation",
        "- optional_outputs: Optional list of booleans for additional outputs",
        "",
        "Returns:",
        "- Tuple of (outputs, states) where:",
        f"  - outputs: Vector of {label} results for each asset",
        f"  - states: Vector of {state_class} objects for continuing calculations",
        "",
        *NOTE,
    ))


def bare(state_class, functions=("indicator", "info", "min_data", "simd_by_assets", "simd_by_options"),
         assets_sig=SIG):
    """A module whose functions and methods carry their text signatures only and
    whose state class has no docstring; a table updates the entries that differ."""
    from doctable import Doc

    sigs = {"indicator": SIG, "info": "()", "min_data": "(options)", "simd_by_assets": assets_sig,
            "simd_by_options": SIG}
    docs = {name: Doc(sig=sigs[name], exact=None) for name in functions}
    docs[state_class] = Doc(exact=None)
    docs[f"{state_class}.batch_indicator"] = Doc(sig=BATCH_SIG, exact=None)
    docs[f"{state_class}.__getstate__"] = Doc(sig="($self)", exact=None)
    docs[f"{state_class}.__setstate__"] = Doc(sig="($self, state)", exact=None)
    return docs


def first_wording(state_class, class_doc, batch_lines=(), get_info=True):
    """The state class of a module of the first wording: its class docstring,
    "Get indicator info", the pickle-protocol texts, and the lines of
    batch_indicator's text."""
    from doctable import Doc

    docs = {
        state_class: Doc(exact=class_doc),
        f"{state_class}.batch_indicator": Doc(sig=BATCH_SIG, lines=tuple(batch_lines)),
        f"{state_class}.__getstate__": Doc(sig="($self)", exact=GETSTATE_DOC),
        f"{state_class}.__setstate__": Doc(sig="($self, state)", exact=SETSTATE_DOC),
    }
    if get_info:
        docs[f"{state_class}.get_info"] = Doc(sig="($self)", exact="Get indicator info")
    return docs
