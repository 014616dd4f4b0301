// Crop presets: published feed targets by crop and life stage, in elemental ppm of the final
// solution. Each crop credits where its numbers come from; a stage may also carry a feed EC
// (mS/cm) with its own source. Inert hydro, coco and soilless mixes take the same targets; the
// soilless note only adds a reminder to watch the root zone.

export const CROPS = Object.freeze([
  Object.freeze({
    key: 'tomato',
    label: 'Tomato',
    source: 'University of Florida IFAS schedule for hydroponic tomato (perlite, rockwool, NFT)',
    stages: Object.freeze([
      Object.freeze({ key: 'transplant', label: 'Transplant to 1st cluster', N: 70, P: 50, K: 120, Ca: 150, Mg: 40, S: 50, Fe: 2.8 }),
      Object.freeze({ key: 'cluster1', label: '1st to 2nd cluster', N: 80, P: 50, K: 120, Ca: 150, Mg: 40, S: 50, Fe: 2.8 }),
      Object.freeze({ key: 'cluster2', label: '2nd to 3rd cluster', N: 100, P: 50, K: 150, Ca: 150, Mg: 40, S: 50, Fe: 2.8 }),
      Object.freeze({ key: 'cluster3', label: '3rd to 5th cluster', N: 120, P: 50, K: 150, Ca: 150, Mg: 50, S: 60, Fe: 2.8 }),
      Object.freeze({ key: 'cluster5', label: '5th cluster to end of crop', N: 150, P: 50, K: 200, Ca: 150, Mg: 50, S: 60, Fe: 2.8 }),
    ]),
  }),
  Object.freeze({
    key: 'general',
    label: 'General (Hoagland solution)',
    source: 'Hoagland and Arnon (1950) nutrient solution',
    stages: Object.freeze([
      Object.freeze({ key: 'full', label: 'Full strength', N: 210, P: 31, K: 235, Ca: 200, Mg: 48, S: 64 }),
      Object.freeze({ key: 'half', label: 'Half strength (seedlings, cuttings)', N: 105, P: 15.5, K: 117.5, Ca: 100, Mg: 24, S: 32 }),
    ]),
  }),
]);

/** The optional targets a stage may set beside N, P and K. */
export const PRESET_EXTRAS = Object.freeze(['Ca', 'Mg', 'S', 'Fe']);

export function crop(key, table = CROPS) {
  return table.find((c) => c.key === key) || null;
}

/** The stages of a crop ([] for custom targets or an unknown crop). */
export function stagesOf(cropKey, table = CROPS) {
  return crop(cropKey, table)?.stages || [];
}

/**
 * Targets for a crop, stage and medium. An unknown stage falls back to the crop's first stage
 * (`stage` says which was used); an unknown crop gives null.
 * @returns {null | {crop, cropLabel, stage, stageLabel, medium, targets, ec, ecSource, source}}
 *   targets: N, P, K and those of Ca, Mg, S, Fe the stage gives; ec null when there is none.
 */
export function lookupPreset(cropKey, stageKey, mediumKey, table = CROPS) {
  const c = crop(cropKey, table);
  if (!c || !c.stages.length) return null;
  const s = c.stages.find((x) => x.key === stageKey) || c.stages[0];
  const targets = { N: s.N, P: s.P, K: s.K };
  for (const key of PRESET_EXTRAS) if (typeof s[key] === 'number') targets[key] = s[key];
  const hasEc = typeof s.ec === 'number' && Number.isFinite(s.ec);
  return {
    crop: c.key,
    cropLabel: c.label,
    stage: s.key,
    stageLabel: s.label,
    medium: mediumKey || '',
    targets,
    ec: hasEc ? s.ec : null,
    ecSource: hasEc ? s.ecSource || c.ecSource || c.source : '',
    source: s.source || c.source,
  };
}

/** A feed EC as shown: one or two decimals, in mS/cm. */
export function formatEc(ec) {
  const text = (Math.round(ec * 100) / 100).toFixed(2).replace(/0$/, '');
  return `${text} mS/cm`;
}

/** The note under the crop select for an applied preset. */
export function presetNote(preset) {
  if (!preset) return '';
  const ec = preset.ec !== null && preset.ec !== undefined ? `Feed EC ${formatEc(preset.ec)} (${preset.ecSource}). ` : '';
  return ec + `Nutrient targets: ${preset.source}.` + (preset.medium === 'soilless' ? ' Check the root-zone EC.' : '');
}
