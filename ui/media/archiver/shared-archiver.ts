// The page's one media archiver, over the page's API client and host bridge.
// Every view that shows saving status observes this instance.
import { apiClient } from '../../core/api-client';
import { archiveBridge } from '../../core/archive-bridge';
import { createMediaArchiver, type MediaArchiver } from './media-archiver';

export const mediaArchiver: MediaArchiver = createMediaArchiver({ client: apiClient, bridge: archiveBridge });
