import { shown, kept } from './lib.js';

shown(kept());
