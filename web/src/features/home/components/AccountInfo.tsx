import { DocumentIcon } from "@/assets/icons";
import { AccentCardIllustrator, BlankProfileIllustrator } from "@/assets/illustrations";
import { Icon } from "@/components";

export interface AccountInfoProps {
  /** URL of the profile photo; the blank picture shows while there is none. */
  profile_blob?: string | null;
}

/** The information card with the teacher's profile photo. */
export function AccountInfo({ profile_blob }: AccountInfoProps) {
  return (
    <div className="relative overflow-hidden rounded-[1rem] border-2 border-cape-100 bg-white p-[1.5rem]">
      <AccentCardIllustrator className="pointer-events-none absolute top-0 right-0 h-[8rem] w-auto" />
      <div className="relative flex items-center gap-[0.75rem]">
        <Icon as={DocumentIcon} pathclassname="fill-chill" />
        <span className="text-[1.25rem] font-semibold">Informasi</span>
      </div>
      <div className="relative mt-[1.5rem] flex justify-center">
        <div className="flex size-[7rem] items-center justify-center rounded-full border-2 border-cape-100 bg-cape-50">
          {profile_blob ? (
            <img src={profile_blob} alt="Foto profil" className="size-[6rem] rounded-full object-cover" />
          ) : (
            <BlankProfileIllustrator className="size-[6rem]" data-testid="blank-profile" />
          )}
        </div>
      </div>
    </div>
  );
}
