// The 95 indicator submodules in registration order: alphabetical, except that
// trvi comes directly after trendmode.
#pragma once
#define KELVOX_FOR_EACH_MODULE(X)                                                                   \
    X(ad) X(adaptivemsw) X(adosc) X(adx) X(adxr) X(ao) X(apo) X(aroon) X(aroonosc) X(atr)             \
    X(avgprice) X(bbands) X(bop) X(candlestick) X(ccfisher) X(cci) X(chaikinmf) X(chandelierexit)    \
    X(cmo) X(cvi) X(cybercycle) X(dema) X(di) X(dm) X(donchianchannel) X(dpo) X(dx) X(ef) X(elderray) \
    X(ema) X(emv) X(fisher) X(fosc) X(highpass) X(hilberttransform) X(hma) X(homodynediscriminator)  \
    X(ichimoku) X(instantaneoustrendline) X(kama) X(keltnerchannel) X(kvo) X(linreg) X(macd) X(mama) \
    X(marketfi) X(mass) X(max) X(md) X(medprice) X(mfi) X(min) X(mom) X(msw) X(natr) X(nvi) X(obv)   \
    X(pivotpoint) X(ppo) X(psar) X(pvi) X(qstick) X(roc) X(rocr) X(roofingfilter) X(rsi) X(sma)      \
    X(smaenvelope) X(stddev) X(stoch) X(stochrsi) X(supersmoother) X(supertrend) X(tema) X(tr)       \
    X(trendmode) X(trvi) X(trima) X(trix) X(tsf) X(typprice) X(ultosc) X(vhf) X(vidya) X(volatility) \
    X(vortex) X(vosc) X(vwap) X(vwma) X(wad) X(wcprice) X(wilders) X(willr) X(wma) X(zlema)

// Every submodule's registration hook. A module that is not built yet has no
// definition: its weak declaration resolves to null and the registry skips it.
#define KELVOX_DECLARE_HOOK(name) \
    namespace kelvox::indicators::name { __attribute__((weak)) int register_##name##_module(PyObject* parent); }
