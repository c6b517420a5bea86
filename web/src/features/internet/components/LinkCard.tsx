import type { LinkInternetType } from "../helper/links";

export interface LinkCardProps {
  data: LinkInternetType;
  isMeeting?: boolean;
  /** An ordinary card's "Buka Link". */
  onOpenLink: (url: string) => void;
  /** The meeting card's "Selengkapnya". */
  onShowMeeting: (data: LinkInternetType) => void;
}

/** A link's thumbnail and name; hovering the thumbnail offers its button. */
export function LinkCard({ data, isMeeting, onOpenLink, onShowMeeting }: LinkCardProps) {
  return (
    <div
      className="flex flex-col gap-[1rem] rounded-[1rem] border-2 border-cape-100 bg-white p-[1rem]"
      data-testid="link-card"
    >
      <div className="group relative overflow-hidden rounded-[0.75rem]">
        <img
          src={data.image}
          alt={data.name}
          className="aspect-[8/5] w-full object-cover transition group-focus-within:blur-[2px] group-hover:blur-[2px]"
        />
        <div className="absolute inset-0 flex items-center justify-center bg-black/50 opacity-0 transition group-focus-within:opacity-100 group-hover:opacity-100">
          <button
            type="button"
            className="cursor-pointer rounded-full bg-white px-[1.5rem] py-[0.5rem] text-[1rem] font-semibold text-cape-900 active:scale-95"
            onClick={() => (isMeeting ? onShowMeeting(data) : onOpenLink(data.url))}
          >
            {isMeeting ? "Selengkapnya" : "Buka Link"}
          </button>
        </div>
      </div>
      <span className="text-[1.125rem] font-medium break-words">{data.name}</span>
    </div>
  );
}
