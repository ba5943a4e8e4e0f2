from doctable import Doc
from lane_texts import bare

# Every function and method carries its signature only; the class alone has a text.
DOCS = bare("SmaEnvelopeState")
DOCS["SmaEnvelopeState"] = Doc(exact="SMA Envelope State wrapper for Python")
DOCS["SmaEnvelopeState.get_info"] = Doc(sig="($self)", exact=None)
