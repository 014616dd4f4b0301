// The fold helper: a page's section labels become toggles that hide the section below them.
// What is folded is remembered per page by label text, so a renamed section simply opens.

const CHEVRON =
  '<svg class="fold-chevron" viewBox="0 0 24 24" width="16" height="16" aria-hidden="true" focusable="false"' +
  ' fill="none" stroke="currentColor" stroke-width="2" stroke-linecap="round" stroke-linejoin="round">' +
  '<path d="M6 9l6 6 6-6"/></svg>';

export const foldKey = (pageKey) => 'fold:' + pageKey;

/** The remembered folds: label text → true. Unreadable text counts as nothing folded. */
export function parseFolds(text) {
  let map;
  try {
    map = JSON.parse(text);
  } catch {
    return {};
  }
  if (map === null || typeof map !== 'object' || Array.isArray(map)) return {};
  const folds = {};
  for (const [label, on] of Object.entries(map)) if (on === true) folds[label] = true;
  return folds;
}

/** The stored text after folding or unfolding one label. */
export function withFold(text, label, folded) {
  const folds = parseFolds(text);
  if (folded) folds[label] = true;
  else delete folds[label];
  return JSON.stringify(folds);
}

const isLabel = (el) => el.classList.contains('section-label');
const isHead = (el) => el.classList.contains('section-head') && !!el.querySelector('.section-label');
const isSection = (el) => isLabel(el) || isHead(el);

/**
 * The sections of a container: each child that is a section label or a section head holding
 * one, with the siblings after it up to the next section or a `data-fold-stop` element.
 * @returns {Array<{start: Element, label: Element, body: Element[]}>}
 */
export function sectionsOf(container) {
  const sections = [];
  let current = null;
  for (const child of Array.from(container.children)) {
    if (isSection(child)) {
      current = { start: child, label: isLabel(child) ? child : child.querySelector('.section-label'), body: [] };
      sections.push(current);
    } else if (child.hasAttribute('data-fold-stop')) {
      current = null;
    } else if (current) {
      current.body.push(child);
    }
  }
  return sections.filter((s) => s.body.length > 0);
}

function read(key) {
  try {
    return localStorage.getItem(key);
  } catch {
    return null;
  }
}

function write(key, value) {
  try {
    localStorage.setItem(key, value);
  } catch {
    // not remembered; the fold still applies on this page
  }
}

const labelText = (label) => label.textContent.replace(/\s+/g, ' ').trim();

/**
 * Turn the section labels of `container` into fold toggles remembered under "fold:<pageKey>".
 */
export function setupFold(container, pageKey) {
  if (!container) return;
  const key = foldKey(pageKey);
  const folds = parseFolds(read(key));
  for (const section of sectionsOf(container)) {
    const { label, body } = section;
    if (label.hasAttribute('data-fold')) continue; // already a toggle
    const text = labelText(label);
    label.setAttribute('data-fold', '');
    label.classList.add('fold-toggle');
    label.setAttribute('role', 'button');
    label.tabIndex = 0;
    label.insertAdjacentHTML('beforeend', CHEVRON);

    const apply = (folded) => {
      label.classList.toggle('folded', folded);
      label.setAttribute('aria-expanded', String(!folded));
      label.title = (folded ? 'Show ' : 'Hide ') + text;
      for (const el of body) el.classList.toggle('fold-away', folded);
    };
    const toggle = () => {
      const folded = !label.classList.contains('folded');
      apply(folded);
      write(key, withFold(read(key), text, folded));
    };
    label.addEventListener('click', toggle);
    label.addEventListener('keydown', (ev) => {
      if (ev.key === 'Enter' || ev.key === ' ') {
        ev.preventDefault();
        toggle();
      }
    });
    apply(folds[text] === true);
  }
}
