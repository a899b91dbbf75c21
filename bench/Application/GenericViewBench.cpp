// The generic parameter view of a plug-in with 256 parameters (no editor of
// its own): building the view and refreshing every parameter, beside the
// floor measured in the same run: 256 QSliders with a name label and a
// value label each, built and then set with the same values. Reported as
// ratios to that floor (aim: within 2x), building and refreshing apart and
// together.

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include <QApplication>
#include <QLabel>
#include <QSlider>
#include <QWidget>

#include "CAUPlugIn.h"
#include "CXAUPlugInNoEditorGUI.h"

namespace {

constexpr std::uint32_t kParameters = 256;
using Clock = std::chrono::steady_clock;

double Since(Clock::time_point inStart)
{
    return std::chrono::duration<double>(Clock::now() - inStart).count();
}

void CopyPascal(const std::string& inText, StringPtr outText)
{
    // A Pascal string keeps its length in byte 0, which limits the text to 255 characters; longer
    // text is cut. The buffer must hold length + 1 bytes, and no terminating zero is written.
    // "Parameter 12" stores 12 in byte 0 and its characters in bytes 1 to 12.
    const std::size_t length = std::min<std::size_t>(inText.size(), 255);
    outText[0] = static_cast<unsigned char>(length);
    std::copy_n(inText.begin(), length, outText + 1);
}

// A plug-in of 256 continuous parameters with names and display texts.
class ManyParameters : public CAUPlugIn {
public:
    ManyParameters() : mValues(kParameters, 0.5f) {}
    std::uint32_t GetNumOfParameters() const override { return kParameters; }
    float GetParameterValue(std::uint32_t inIndex) const override { return mValues.at(inIndex); }
    OSStatus DoSetParameterValue(std::int32_t inIndex, float inValue) override
    {
        // A negative index turns into a huge unsigned one, so at() throws instead of writing
        // outside the vector.
        mValues.at(static_cast<std::size_t>(inIndex)) = inValue;
        return 0;
    }
    OSStatus GetParameterName(std::uint32_t inIndex, StringPtr outName) const override
    {
        // Indices count from 0 but names from 1: index 0 is "Parameter 1" and index 255 is
        // "Parameter 256".
        CopyPascal("Parameter " + std::to_string(inIndex + 1), outName);
        return 0;
    }
    OSStatus GetParameterDisplay(std::uint32_t inIndex, StringPtr outText) const override
    {
        char text[32];
        std::snprintf(text, sizeof text, "%.3f", static_cast<double>(mValues.at(inIndex)));
        CopyPascal(text, outText);
        return 0;
    }
    // Gives the benchmark direct write access, so it can change all values between timed spans
    // without going through DoSetParameterValue.
    std::vector<float>& Values() { return mValues; }

private:
    std::vector<float> mValues;
};

// The floor: what the view does with plain Qt widgets.
struct PlainSliders {
    // The window is the Qt parent of every label and slider and deletes them with itself; the two
    // vectors only point to them.
    QWidget window;
    std::vector<QSlider*> sliders;
    std::vector<QLabel*> values;

    PlainSliders()
    {
        // One row of 24 pixels per parameter, 256 x 24 = 6144 pixels high.
        window.resize(420, static_cast<int>(kParameters) * 24);
        for (std::uint32_t i = 0; i < kParameters; ++i) {
            const int y = static_cast<int>(i) * 24;
            auto* name = new QLabel(QString("Parameter %1").arg(i + 1), &window);
            name->setGeometry(4, y, 120, 20);
            auto* slider = new QSlider(Qt::Horizontal, &window);
            slider->setRange(0, 1000);
            slider->setGeometry(128, y, 200, 20);
            auto* value = new QLabel(&window);
            value->setGeometry(332, y, 80, 20);
            sliders.push_back(slider);
            values.push_back(value);
        }
        window.show();
    }
    void Refresh(const std::vector<float>& inValues)
    {
        for (std::uint32_t i = 0; i < kParameters; ++i) {
            // The value is scaled to the slider's range of 0 to 1000, so 0.25 becomes 250 and 0.75
            // becomes 750. The vector needs at least kParameters entries, since the index is not
            // checked.
            sliders[i]->setValue(static_cast<int>(inValues[i] * 1000.0f));
            values[i]->setText(QString::number(static_cast<double>(inValues[i]), 'f', 3));
        }
    }
};

void BM_GenericView256BesideQSliders(benchmark::State& ioState)
{
    auto* plugIn = new ManyParameters();
    double viewBuild = 0.0, viewRefresh = 0.0, plainBuild = 0.0, plainRefresh = 0.0;
    int rounds = 0;
    for (auto _ : ioState) {
        // Even rounds start at 0.25 and odd rounds at 0.75, set before the clock starts.
        for (float& value : plugIn->Values())
            value = 0.25f + 0.5f * static_cast<float>(rounds % 2);

        auto start = Clock::now();
        auto plain = std::make_unique<PlainSliders>();
        // Handling the pending events inside the timed span charges the work that showing the
        // window has queued to the build; the view below is timed the same way.
        QApplication::processEvents();
        plainBuild += Since(start);

        start = Clock::now();
        // Window and view are new in each round; the window owns the view and deletes it at the
        // end of the loop body.
        QWidget window;
        auto* view = new CXAUPlugInNoEditorGUI(&window);
        view->SetManager(plugIn);
        window.show();
        QApplication::processEvents();
        const double built = Since(start);
        viewBuild += built;

        // Flips 0.25 to 0.75 and back, so each refresh meets changed values. Without this the
        // sliders would already hold their values, and QSlider does nothing when set to the value
        // it has.
        for (float& value : plugIn->Values())
            value = 1.0f - value;
        start = Clock::now();
        plain->Refresh(plugIn->Values());
        QApplication::processEvents();
        plainRefresh += Since(start);

        start = Clock::now();
        view->DoUpdateAllParameters();
        QApplication::processEvents();
        const double refreshed = Since(start);
        viewRefresh += refreshed;

        // Only the view's two spans make up the benchmark time; the plain widgets enter through
        // the ratios.
        ioState.SetIterationTime(built + refreshed);
        if (view->GetParameterViews().size() != kParameters)
            ioState.SkipWithError("the view did not make one control per parameter");
        // The view is detached while the plug-in still exists, before the window deletes the view;
        // the plug-in itself is released only after the last round.
        view->SetManager(nullptr);
        ++rounds;
    }
    plugIn->Release(nullptr);
    ioState.counters["build_ms"] = viewBuild * 1000.0 / rounds;
    // Both sums cover the same number of rounds, so the ratio needs no division by it.
    ioState.counters["build_ratio"] = viewBuild / plainBuild;
    ioState.counters["refresh_ms"] = viewRefresh * 1000.0 / rounds;
    ioState.counters["refresh_ratio"] = viewRefresh / plainRefresh;
    // Building and refreshing together, against the floor doing the same.
    ioState.counters["ratio"] = (viewBuild + viewRefresh) / (plainBuild + plainRefresh);
}

} // namespace

BENCHMARK(BM_GenericView256BesideQSliders)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(10);
