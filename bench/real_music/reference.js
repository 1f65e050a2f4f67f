// Reference beats of one recording for the real-music beat benchmark: Essentia's
// RhythmExtractor2013 (multifeature) from essentia.js, run offline on the whole excerpt.
// Usage: node reference.js NAME.f32 NAME.txt (44100 Hz mono float samples in).
//
// Writes "key value" lines: bpm, confidence (Essentia's: below 1 very low, 1 to 1.5 low,
// 1.5 to 3.5 good, above 3.5 excellent), low_on and low_off, and one "beat SECONDS" line per
// beat. low_on is the mean strongest rise in the low band's energy within 35 ms of each
// reference beat, low_off the same half a beat later: when the rises are stronger half a
// beat later, the reference has probably locked onto the off-beat.
'use strict';
const fs = require('fs');
const essentiaJs = require('essentia.js');

const kRate = 44100;
const kHop = 512; // about 11.6 ms
const kLowHz = 150;
const kNearSeconds = 0.035;

const [input, output] = process.argv.slice(2);
const bytes = fs.readFileSync(input);
const samples = new Float32Array(bytes.buffer, bytes.byteOffset, bytes.length / 4);

const essentia = new essentiaJs.Essentia(essentiaJs.EssentiaWASM);
const rhythm = essentia.RhythmExtractor2013(essentia.arrayToVector(samples), 208, 'multifeature', 40);
const beats = Array.from(essentia.vectorToArray(rhythm.ticks));

// Low band: two one-pole low-passes; energy per hop; rise: the positive step of its log.
const a = 1 - Math.exp((-2 * Math.PI * kLowHz) / kRate);
let y1 = 0;
let y2 = 0;
const energies = [];
for (let at = 0; at + kHop <= samples.length; at += kHop) {
  let sum = 0;
  for (let n = at; n < at + kHop; ++n) {
    y1 += a * (samples[n] - y1);
    y2 += a * (y1 - y2);
    sum += y2 * y2;
  }
  energies.push(sum);
}
const floor = 1e-3 * (energies.reduce((s, e) => s + e, 0) / Math.max(1, energies.length)) + 1e-12;
const rises = energies.map((e, h) => (h === 0 ? 0 : Math.max(0, Math.log(e + floor) - Math.log(energies[h - 1] + floor))));
const strongestNear = (t) => {
  const centre = Math.round((t * kRate) / kHop);
  const near = Math.ceil((kNearSeconds * kRate) / kHop);
  let best = 0;
  for (let h = Math.max(0, centre - near); h <= Math.min(rises.length - 1, centre + near); ++h) best = Math.max(best, rises[h]);
  return best;
};
let on = 0;
let off = 0;
let counted = 0;
for (let i = 0; i + 1 < beats.length; ++i) {
  on += strongestNear(beats[i]);
  off += strongestNear((beats[i] + beats[i + 1]) / 2);
  ++counted;
}

const lines = [
  `bpm ${rhythm.bpm.toFixed(3)}`,
  `confidence ${rhythm.confidence.toFixed(3)}`,
  `low_on ${(counted ? on / counted : 0).toFixed(4)}`,
  `low_off ${(counted ? off / counted : 0).toFixed(4)}`,
  ...beats.map((t) => `beat ${t.toFixed(4)}`),
];
fs.writeFileSync(output, lines.join('\n') + '\n');
console.log(`${input}: ${rhythm.bpm.toFixed(1)} BPM, confidence ${rhythm.confidence.toFixed(2)}, ${beats.length} beats`);
